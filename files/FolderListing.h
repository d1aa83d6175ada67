#pragma once
// A folder's entries as readdir gives them, from a descriptor of its own.
#include <dirent.h>
#include <unistd.h>

// A directory stream on `folder`, which it takes and closes when it goes.
class FolderListing {
public:
    explicit FolderListing(int folder) : dir_(fdopendir(folder)) {
        if (!dir_ && folder >= 0) close(folder);
    }
    ~FolderListing() {
        if (dir_) closedir(dir_);
    }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};
