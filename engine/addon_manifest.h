// The add-on's own install manifest: the add-on setup records the names it installed beside the game's
// manifest (never changing the game's), one a line as the game's lists them, itself last, so that the
// uninstaller removes the add-on's files as it removes the game's. A repair of the game leaves it as it is.
#pragma once

// Where the add-on's manifest lies below the installation folder, as the manifest itself names it.
constexpr char kAddOnManifestName[] = "UnInstall\\AddOn Manifest.txt";

// Writes the add-on's manifest into the installation folder from the open package's directory: every
// entry name, then its own. True when it was written; a failure has shown the file layer's message.
bool WriteAddOnManifest(const char* installFolder);
