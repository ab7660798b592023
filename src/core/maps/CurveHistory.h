#pragma once

#include <QVector>

namespace ventrak {

// Undo and redo of the working curve: each change records the curve as it
// was before it. A new change drops what could have been redone.
class CurveHistory {
public:
    void clear()
    {
        m_undo.clear();
        m_redo.clear();
    }
    // `before` is the curve the change replaced; equal curves record nothing.
    void record(const QVector<double> &before, const QVector<double> &after)
    {
        if (before == after)
            return;
        m_undo.append(before);
        m_redo.clear();
        if (m_undo.size() > kLimit)
            m_undo.removeFirst();
    }
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    // The curve to show instead of `current`; `current` when nothing to undo.
    QVector<double> undo(const QVector<double> &current)
    {
        if (m_undo.isEmpty())
            return current;
        m_redo.append(current);
        return m_undo.takeLast();
    }
    QVector<double> redo(const QVector<double> &current)
    {
        if (m_redo.isEmpty())
            return current;
        m_undo.append(current);
        return m_redo.takeLast();
    }

private:
    static constexpr int kLimit = 1000;
    QVector<QVector<double>> m_undo;
    QVector<QVector<double>> m_redo;
};

} // namespace ventrak
