#pragma once

// Walks a screen with the Tab key, as a keyboard user does, and judges the order.
#include <QApplication>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace kivo::test {

namespace focus_detail {

inline QString name(const QWidget *w)
{
    return (w->objectName().isEmpty() ? QStringLiteral("?") : w->objectName()) + QStringLiteral(" (") +
           QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')');
}

inline QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

inline bool takesTab(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy();
}

// A web page keeps Tab for its own links, as every browser does; the walk steps over it.
inline bool isWebContent(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (p->inherits("QWebEngineView") || p->inherits("QQuickWidget"))
            return true;
    }
    return false;
}

inline void focusNextInChain(QWidget *from)
{
    for (QWidget *w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
        if (takesTab(w) && !isWebContent(w) && !w->isWindow()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace focus_detail

// What pressing Tab does on a screen: the widgets that get the focus, one Tab at a time,
// starting at `first` (its window is shown and activated) until the focus comes back to
// `first`, gets stuck, or `limit` presses were made.
struct TabWalk
{
    QList<QWidget *> visited; // `first` included
    QString fault;            // empty, or where Tab got stuck
};

inline TabWalk walkWithTab(QWidget *first, int limit = 120)
{
    using namespace focus_detail;
    TabWalk walk;
    QWidget *window = first->window();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        walk.fault = QStringLiteral("the window does not become active");
        return walk;
    }
    first->setFocus(Qt::TabFocusReason);
    walk.visited << first;
    for (int i = 0; i < limit; ++i) {
        QWidget *before = QApplication::focusWidget();
        if (before && isWebContent(before))
            focusNextInChain(before);
        else
            QTest::keyClick(before, Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now == first)
            return walk;
        if (!now || now == before) {
            walk.fault =
                QStringLiteral("Tab stays in ") + (before ? name(before) : QStringLiteral("nothing"));
            return walk;
        }
        if (walk.visited.contains(now)) {
            walk.fault = QStringLiteral("Tab circles back to ") + name(now) +
                         QStringLiteral(" without reaching ") + name(first);
            return walk;
        }
        walk.visited << now;
    }
    walk.fault = QStringLiteral("Tab never comes back to ") + name(first);
    return walk;
}

// Empty when every widget in `sequence` follows the one before it in reading order: on the
// same row further right, on a lower row, or in a column further right. Otherwise names the
// first pair that jumps back.
inline QString readingOrderFault(const QList<QWidget *> &sequence)
{
    using namespace focus_detail;
    for (qsizetype i = 1; i < sequence.size(); ++i) {
        const QRect a = inWindow(sequence.at(i - 1));
        const QRect b = inWindow(sequence.at(i));
        const bool sameRow = b.center().y() >= a.top() && b.center().y() <= a.bottom();
        const bool lowerRow = !sameRow && b.center().y() > a.center().y();
        const bool nextColumn = b.left() >= a.right();
        if ((sameRow && b.left() >= a.left()) || lowerRow || nextColumn)
            continue;
        return QStringLiteral("from %1 at (%2,%3) back to %4 at (%5,%6)")
            .arg(name(sequence.at(i - 1)))
            .arg(a.left())
            .arg(a.top())
            .arg(name(sequence.at(i)))
            .arg(b.left())
            .arg(b.top());
    }
    return {};
}

// The visible, enabled widgets under `root` that take the focus with Tab but are not in
// `visited`, by name.
inline QStringList unreachedWidgets(const QWidget *root, const QList<QWidget *> &visited)
{
    QStringList missing;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (focus_detail::takesTab(w) && !visited.contains(w))
            missing << focus_detail::name(w);
    }
    return missing;
}

// "objectName (Class)" per widget, for messages.
inline QString describe(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *w : widgets)
        names << focus_detail::name(w);
    return names.join(QStringLiteral(", "));
}

} // namespace kivo::test
