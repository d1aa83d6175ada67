# Writes FOLDER/sw.js from TEMPLATE: the page's files that are in FOLDER, for the
# worker to keep, and the hash of them all, which names its cache.
# Usage: cmake -D FOLDER=build/web -D TEMPLATE=backends/web/sw.js -P ServiceWorker.cmake
set(page_files index.html manifest.webmanifest zoklad.js zoklad.wasm favicon.png icon-192.png icon-512.png)
set(kept "'./'")
set(hashes "")
foreach(file IN LISTS page_files)
  if(EXISTS ${FOLDER}/${file})
    file(SHA256 ${FOLDER}/${file} hash)
    string(APPEND hashes "${file} ${hash}\n")
    string(APPEND kept ", '${file}'")
  endif()
endforeach()
# The template is hashed too: a worker that works otherwise is a new build as well.
file(SHA256 ${TEMPLATE} hash)
string(APPEND hashes "sw.js ${hash}\n")
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 ZOKLAD_PAGE_VERSION)
set(ZOKLAD_PAGE_FILES ${kept})
configure_file(${TEMPLATE} ${FOLDER}/sw.js @ONLY)
