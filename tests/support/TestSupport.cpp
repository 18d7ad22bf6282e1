/*
 * Gives tests surroundings that destructors put back: temporary folders, environment variables,
 * the working folder, and an X server run as background shell jobs. The X server part keeps its
 * state in small files in `dir`: Spawn leaves a pid there, the server its display number, Stop a
 * mark. Starting, waiting and stopping all go through ReadFileBytes on those files, where an empty
 * result means "not there yet".
 */
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace fs = std::filesystem;

TTempDir::TTempDir()
{
    std::random_device rd;
    for (;;) {
        path = fs::temp_directory_path() / ("qm-test-" + std::to_string(rd()));
        // False means the name is already taken, so another number is drawn; other failures throw.
        if (fs::create_directory(path))
            break;
    }
}

TTempDir::~TTempDir()
{
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path, ec);
}

fs::path TTempDir::Write(const std::string& relative, const std::string& bytes) const
{
    fs::path p = path / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

TScopedEnv::TScopedEnv(const char* n, const std::string& value) : name(n)
{
    const char* o = std::getenv(n);
    // Tells a variable that was unset from one set to "", so the destructor restores the right
    // one.
    hadOld = o != nullptr;
    if (o)
        old = o;
    setenv(n, value.c_str(), 1);
}

TScopedEnv::~TScopedEnv()
{
    if (hadOld)
        setenv(name.c_str(), old.c_str(), 1);
    else
        unsetenv(name.c_str());
}

// Members are built in header order: the folder first, as the XDG path is made from it.
TSandbox::TSandbox() : oldCwd(fs::current_path()), xdg("XDG_DATA_HOME", (dir.Path() / "xdg").string())
{
    fs::create_directories(dir.Path() / "xdg");
    fs::current_path(dir.Path());
}

// Runs before the members are destroyed, so the process has left the folder when `dir` removes it.
TSandbox::~TSandbox() { fs::current_path(oldCwd); }

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path SourceDir()
{
    if (const char* s = std::getenv("QM_SOURCE_DIR"))
        return s;
    return QM_SOURCE_DIR_DEFAULT;
}

TXServer::TXServer(const std::string& d, int width, int height, bool windowManager) : dir(d)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The server writes the display number it took on descriptor 3.
    Spawn("exec Xvfb -displayfd 3 -nolisten tcp -screen 0 " + size + "x24 3>'" + dir + "/display' 2>/dev/null", "xvfb");
    // The newline shows the number is complete; 100 waits of 100 ms allow about ten seconds.
    for (int i = 0; i < 100 && ReadFileBytes(dir + "/display").find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string number = ReadFileBytes(dir + "/display");
    // "5" and a newline give ":5".
    if (number.find('\n') != std::string::npos)
        display = ":" + number.substr(0, number.find('\n'));
    if (!windowManager || display.empty())
        return;
    Spawn("DISPLAY=" + display + " exec openbox >/dev/null 2>&1", "wm");
    // A window mapped while the window manager starts may never be taken
    // in: the manager's mark on the root window says it is ready.
    const std::string ready = "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
    for (int i = 0; i < 100 && std::system(ready.c_str()) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TXServer::~TXServer()
{
    // The programs on the server first, the server last.
    for (auto it = started.rbegin(); it != started.rend(); ++it)
        Stop(*it, "TERM");
}

void TXServer::Spawn(const std::string& command, const std::string& name)
{
    started.push_back(name);
    // `$!` is the background job's pid, and stays the program's own because the command execs.
    std::system(("(" + command + ") & echo $! >'" + dir + "/" + name + ".pid'").c_str());
}

void TXServer::Stop(const std::string& name, const char* signal)
{
    const std::string pid = dir + "/" + name + ".pid";
    if (ReadFileBytes(pid).empty())
        return;
    // The mark outlives the call, so the destructor passes over a program a test has already
    // stopped.
    const std::string stopped = pid + ".stopped";
    if (!ReadFileBytes(stopped).empty())
        return;
    std::system(("echo 1 >'" + stopped + "'").c_str());
    // `kill -0` only asks whether the process exists, polled up to 100 times, 0.1 s apart.
    std::system(("kill -" + std::string(signal) + " $(cat '" + pid + "') 2>/dev/null; n=0; while kill -0 $(cat '" + pid +
                 "') 2>/dev/null && [ $n -lt 100 ]; do sleep 0.1; n=$((n+1)); done; kill -KILL $(cat '" + pid +
                 "') 2>/dev/null")
                    .c_str());
}
