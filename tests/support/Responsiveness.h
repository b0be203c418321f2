#pragma once

// Whether a window keeps answering while a request hangs: paint events counted on a widget,
// and a repaint asked for and answered within a deadline (events run, nothing sleeps).
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace kivo::test {

class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    int count() const { return m_count; }
    // A paint arrives within `milliseconds`.
    bool paintedWithin(int milliseconds)
    {
        const int before = m_count;
        return QTest::qWaitFor([&] { return m_count > before; }, milliseconds);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    int m_count = 0;
};

// The widget, asked to repaint, paints within `milliseconds`.
inline bool answersRepaintWithin(QWidget *widget, int milliseconds)
{
    PaintCounter paints(widget);
    widget->update();
    return paints.paintedWithin(milliseconds);
}

} // namespace kivo::test
