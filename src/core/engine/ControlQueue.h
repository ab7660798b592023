#pragma once

#include <cstdint>
#include <mutex>

namespace ventrak {

// What the windows ask the engine link to send besides the rotation:
// the stored-errors window's read/clear of trouble codes (slot 3) and one
// control command (slot 5). The two are held apart on purpose: a clear of
// trouble codes reaches the ECU only from "Стерти помилки", and a control
// command only from its own dialog, whatever the other window did.
// Written by the UI thread, read and cleared by the link worker; one mutex.
class ControlQueue {
public:
    struct Snapshot {
        int type = 0;
        bool pending = false;
        bool apply = false;
        bool release = false;
        int value = 0;
        int onOffState = 0;
        bool throttleCalibrationMode = false;
        bool errorsPending = false;
        bool errorsClear = false;
        bool errorsWatch = false;
    };

    Snapshot snapshot() const
    {
        std::lock_guard lock(m_mutex);
        return m_s;
    }

    // Stored-errors window: "Прочитати", the check box click, opening it.
    void queueErrorsRead()
    {
        std::lock_guard lock(m_mutex);
        m_s.errorsClear = false;
        m_s.errorsPending = true;
    }
    // "Стерти помилки".
    void queueErrorsClear()
    {
        std::lock_guard lock(m_mutex);
        m_s.errorsClear = true;
        m_s.errorsPending = true;
    }
    // "Слідкувати за помилками постійно".
    void setErrorsWatch(bool on)
    {
        std::lock_guard lock(m_mutex);
        m_s.errorsWatch = on;
        m_s.errorsClear = false;
        m_s.errorsPending = true;
    }

    // Set-value dialog opened (types 2, 3, 4, 9, 10, 11, 19): a read first.
    void openSetValue(int type)
    {
        std::lock_guard lock(m_mutex);
        m_s.type = type;
        m_s.apply = false;
        if (type == 9 || type == 10 || type == 11 || type == 19)
            m_s.release = false;
        m_s.pending = true;
    }
    // "Застосувати", "+" and "−": the raw value to write.
    void applyValue(int raw)
    {
        std::lock_guard lock(m_mutex);
        m_s.value = raw;
        m_s.apply = true;
        m_s.pending = true;
    }
    // On/off dialog opened (types 5..8, 12..17).
    void openOnOff(int type)
    {
        std::lock_guard lock(m_mutex);
        m_s.release = false;
        m_s.type = type;
        m_s.apply = false;
        m_s.pending = true;
    }
    // The on/off button: the opposite of the last state.
    void toggleOnOff()
    {
        std::lock_guard lock(m_mutex);
        m_s.onOffState = (~m_s.onOffState) & 1;
        m_s.apply = true;
        m_s.pending = true;
    }
    // A set-value or on/off dialog closed: hand the output back (a read for
    // types without a release request).
    void closeDialog()
    {
        std::lock_guard lock(m_mutex);
        m_s.release = true;
        m_s.pending = true;
    }
    // "Очищення таблиць адаптації".
    void clearAdaptation()
    {
        std::lock_guard lock(m_mutex);
        m_s.type = 18;
        m_s.pending = true;
    }
    // "Калібрування ДПДЗ" opened / the dialog's main button / closed.
    void openCalibration()
    {
        std::lock_guard lock(m_mutex);
        m_s.type = 1;
        m_s.pending = false;
        m_s.apply = false;
        m_s.release = false;
        m_s.throttleCalibrationMode = true;
    }
    void calibrationButton()
    {
        std::lock_guard lock(m_mutex);
        m_s.pending = true;
    }
    void closeCalibration()
    {
        std::lock_guard lock(m_mutex);
        m_s.throttleCalibrationMode = false;
    }

    // --- link worker side ---
    // Slot 3: takes the clear request if there is one.
    bool takeErrorsClear()
    {
        std::lock_guard lock(m_mutex);
        const bool clear = m_s.errorsClear;
        m_s.errorsClear = false;
        return clear;
    }
    // After a stored-codes answer: one read per request unless watching.
    void errorsAnswered()
    {
        std::lock_guard lock(m_mutex);
        if (!m_s.errorsWatch)
            m_s.errorsPending = false;
    }
    void setErrorsPending()
    {
        std::lock_guard lock(m_mutex);
        m_s.errorsPending = true;
    }
    // Slot 5: clears pending and returns what to send, consuming `apply`
    // where the rules say so. Returns false when nothing is due.
    bool takeControl(Snapshot &out)
    {
        std::lock_guard lock(m_mutex);
        if (!m_s.pending || m_s.type < 1 || m_s.type > 19)
            return false;
        m_s.pending = false;
        out = m_s;
        const int t = m_s.type;
        if (t <= 4)
            m_s.apply = false; // start/accept, read/write: a write is sent once
        else if (t != 18 && !m_s.release)
            m_s.apply = false; // a release leaves a pending write for later
        return true;
    }
    void setCalibrationApply(bool apply)
    {
        std::lock_guard lock(m_mutex);
        m_s.apply = apply;
    }
    void setOnOffState(int state)
    {
        std::lock_guard lock(m_mutex);
        m_s.onOffState = state & 0xFF;
    }

private:
    mutable std::mutex m_mutex;
    Snapshot m_s;
};

} // namespace ventrak
