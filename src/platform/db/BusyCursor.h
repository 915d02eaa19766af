#pragma once

// While the engine works, and above all while it waits for another terminal's lock, the
// user sees that the window is busy rather than frozen. The data layer knows no windows: the
// window layer installs how the busy state is shown (see DataGrid.cpp), and a command-line
// program, which installs nothing, loads no window library for it.
class BusyCursor
{
public:
    // Called with true when the engine starts working and false when it is done.
    using Indicator = void (*)(bool busy);
    static void install(Indicator indicator) { s_indicator = indicator; }

    BusyCursor() : m_indicator(s_indicator)
    {
        if (m_indicator)
            m_indicator(true);
    }
    ~BusyCursor()
    {
        if (m_indicator)
            m_indicator(false);
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    inline static Indicator s_indicator = nullptr;
    Indicator m_indicator;
};
