// A first installation whose copy fails leaves nothing behind. Its copy keeps one mark for each entry of
// the package (what extracting the entry made: the file made new, the first of its folders made), so the
// record is bounded by the package whatever the package holds; when the copy fails, exactly what the marks
// name goes again, deepest first, through held folders, and then the installation folder and the folders
// made above it, each only while empty. What was there before the run stays: a folder that existed, a
// file that the copy replaced, a file that another program holds.
#pragma once
#include <cstdint>

#include "archive/extract.h"

// Keeps marks for a package of entryCount entries. The marks of an earlier copy in the same run stay (Back
// to the location page copies the package again). False without memory (its message has been shown).
bool KeepMadeMarks(uint32_t entryCount);
// Adds what extracting entry index made to its mark.
void NoteMade(uint32_t index, const EntryMade& made);
// With the package open: removes what the marks name, from the last entry to the first, below the
// installation folder.
void RemoveMadeEntries();
// Removes the installation folder and then each folder made above it, while each is empty.
void RemoveMadeInstallFolder();
// Lets the marks go (a new run, or the end of this one).
void ForgetMadeMarks();
