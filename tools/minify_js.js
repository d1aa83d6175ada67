// Shrinks the page's zoklad.js in place with Debian's terser: its safe
// compression, and shorter local names, which Emscripten's own minifier leaves
// whole. Names at the top level (those index.html and the game's calls into the
// page use) and properties stay.
// Usage: NODE_PATH=/usr/share/nodejs node tools/minify_js.js build/web/zoklad.js
const fs = require('fs');
const {minify} = require('terser');

const [file] = process.argv.slice(2);
minify(fs.readFileSync(file, 'utf8'), {compress: true, mangle: true})
    .then(result => fs.writeFileSync(file, result.code))
    .catch(error => {
        console.error(`tools/minify_js.js: ${file}: ${error.message}`);
        process.exit(1);
    });
