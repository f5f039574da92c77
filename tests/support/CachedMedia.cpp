/*
 * Turns a command into the path of a finished file, running the command just when no such file is
 * there yet. A hash of the command and suffix names the file, its lock and its partial output. The
 * lookup goes first without the lock, then again under it. The lock is held until the function
 * returns, so a program that waited for it finds the file already renamed into place.
 */
#include "CachedMedia.h"

#include "MachineLock.h"
#include "TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace CorvaneTest {

namespace {

// FNV-1a: the same name for the same command in every program and build.
std::string NameOf(const std::string& command)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : command) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string WithOut(std::string command, const std::string& out)
{
    const std::string word = "{out}";
    // The search resumes after the inserted path, so a path that itself holds {out} is not
    // replaced again.
    for (auto at = command.find(word); at != std::string::npos; at = command.find(word, at + out.size()))
        command.replace(at, word.size(), out);
    return command;
}

bool IsFile(const std::string& path)
{
    // An empty file counts as absent, so it is made again.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

} // namespace

std::string MediaCacheFolder()
{
    if (const char* env = std::getenv("CORVANE_TEST_MEDIA_CACHE"); env && *env)
        return env;
    return CORVANE_TEST_MEDIA_CACHE;
}

std::string CachedMedia(const std::string& command, const std::string& suffix, std::string* why)
{
    const std::string folder = MediaCacheFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string base = folder + "/" + NameOf(command + '\n' + suffix);
    const std::string kept = base + suffix;
    if (IsFile(kept))
        return kept;
    std::optional<MachineLock> lock;
    try {
        lock.emplace(MachineLock::AtPath{}, base + ".lock");
    } catch (const std::exception& failure) {
        if (why)
            *why = failure.what();
        return {};
    }
    // Made meanwhile by the program that held the lock.
    if (IsFile(kept))
        return kept;
    // Written in the same folder as the kept file, so the rename below can swap it in as one step;
    // the suffix stays last because the command may pick its format from it.
    const std::string partial = base + ".partial-" + std::to_string(::getpid()) + suffix;
    std::string output;
    const int rc = RunCommand(WithOut(command, partial), &output, true);
    if (rc != 0 || !IsFile(partial)) {
        std::filesystem::remove(partial, error);
        if (why)
            *why = "exit code " + std::to_string(rc) + " of " + WithOut(command, partial) + "\n" + output;
        return {};
    }
    // What the command was, for a person looking at the folder.
    WriteFile(base + ".command", command + "\n");
    std::filesystem::rename(partial, kept, error);
    if (error) {
        if (why)
            *why = "cannot keep " + kept + ": " + error.message();
        return {};
    }
    return kept;
}

} // namespace CorvaneTest
