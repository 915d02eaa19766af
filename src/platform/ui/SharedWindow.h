#pragma once

#include <QCoreApplication>

#include <utility>

// A window the module's forms share, made the first time one of them uses it rather than
// when the module loads: the first list is shown sooner, and a lookup no one opens is never
// built.
template <typename Window>
class SharedWindow
{
public:
    SharedWindow() = default;
    SharedWindow(const SharedWindow &) = delete;
    SharedWindow &operator=(const SharedWindow &) = delete;

    // Widgets can only be destroyed while the application object lives; a window still here
    // when the process ends goes with it.
    ~SharedWindow()
    {
        if (QCoreApplication::instance())
            delete m_window;
    }

    Window *operator->() { return &window(); }

    Window &window()
    {
        if (!m_window)
            m_window = new Window();
        return *m_window;
    }

    // The window if one was made; null otherwise, without making it.
    Window *made() const { return m_window; }

    // Destroys the window; the next use makes a new one.
    void release() { delete std::exchange(m_window, nullptr); }

private:
    Window *m_window = nullptr;
};
