#pragma once

#include <thread>

namespace ventrak {

// Reads the system's font configuration in a thread of its own while the
// application object and the main window are made. Qt reads it when the
// window first measures a text, and it is the largest single step of a
// window's start (parsing the fontconfig files and mapping its font caches,
// about 3 ms here); made ahead, Qt finds it loaded. Where Qt's fonts do not
// come from fontconfig, or fontconfig was not found at build time, it does
// nothing. The destructor waits for the thread: it goes before the
// application object, which takes the configuration with it.
class FontConfigAhead {
public:
    FontConfigAhead();
    ~FontConfigAhead();
    FontConfigAhead(const FontConfigAhead &) = delete;
    FontConfigAhead &operator=(const FontConfigAhead &) = delete;

private:
    std::thread m_thread;
};

} // namespace ventrak
