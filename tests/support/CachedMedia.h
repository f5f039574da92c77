#pragma once

#include <string>

namespace CorvaneTest {

// Media that tests make with a command (a clip ffmpeg encodes, a reference
// picture it renders) are made once per build tree and kept there: CTest runs
// every test in a program of its own, and encoding a clip of a minute takes
// seconds, which each test would otherwise pay again before it starts.
//
// `command` is a shell command that writes the file named by the word {out}
// (each {out} is replaced; the name ends with `suffix`, from which ffmpeg
// picks the format). The file is kept under the build tree's test media folder
// (CORVANE_TEST_MEDIA_CACHE, or the build's own), named after the command, so
// a changed command makes a new file; inputs that are themselves kept files
// are named in the command by their paths, so a chain of them stays in step.
// Programs side by side wait for the one making it instead of making it too;
// a file is there whole or not at all.
//
// Returns the kept file's path; empty when the command failed (`why` then
// says how, with the command's output).
std::string CachedMedia(const std::string& command, const std::string& suffix, std::string* why = nullptr);

// The folder those files are kept in, for peers that keep what they derive
// from them there too.
std::string MediaCacheFolder();

} // namespace CorvaneTest
