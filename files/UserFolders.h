#pragma once
// The player's own folders, as the XDG base directories name them. Each is
// empty when neither its variable nor HOME says where it is.
#include <string>

// $XDG_CONFIG_HOME/zoklad, or ~/.config/zoklad.
std::string ConfigFolder();

// $XDG_DATA_HOME/zoklad, or ~/.local/share/zoklad.
std::string DataFolder();

// $XDG_STATE_HOME/zoklad, or ~/.local/state/zoklad.
std::string StateFolder();
