/*
 * Shows a host widget as busy while the BackgroundTasks it is given are busy. The tasks'
 * busyChanged signal drives everything: on busy the host gets a busy cursor, the bar and Cancel
 * button appear, and with Controls::Disable the host's enabled direct children are disabled and
 * recorded. On idle the same steps are undone, and focus goes back to where it was. In Corner
 * placement an event filter on the host keeps the indicator in the bottom-right corner across
 * resizes. Cancel cancels every task at once.
 */
#include "src/ui/BusyIndicator.h"

#include "src/session/BackgroundTasks.h"
#include "src/ui/Widgets.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace kivo {

// The bar and button are children of the indicator. The indicator starts hidden. If the tasks are
// already busy when a screen builds it, the busy state is applied at once rather than waiting for
// the next signal.
BusyIndicator::BusyIndicator(QWidget *host, BackgroundTasks &tasks, Controls controls, Placement placement)
    : QWidget(host)
    , m_host(host)
    , m_controls(controls)
    , m_placement(placement)
    , m_bar(named(new QProgressBar(this), "pbBusy"))
    , m_cancel(button(this, "bCancelRequest", QStringLiteral("Cancel")))
{
    setObjectName(QStringLiteral("pBusy"));
    // In the corner the indicator lies over the host's other widgets, so it paints its own
    // background; in a layout it takes the host's.
    setAutoFillBackground(placement == Placement::Corner);
    m_bar->setRange(0, 0); // no end known: the bar moves to/fro
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(120);
    // Keeps Return in a dialog host from pressing Cancel.
    m_cancel->setAutoDefault(false);
    // The host shows the busy cursor; the way out keeps the ordinary one.
    m_cancel->setCursor(Qt::ArrowCursor);
    m_cancel->setToolTip(QStringLiteral("Stop waiting for the gateway"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
    hide();

    // One press cancels all of the tasks, not just the latest request.
    connect(m_cancel, &QPushButton::clicked, &tasks, &BackgroundTasks::cancelAll);
    connect(&tasks, &BackgroundTasks::busyChanged, this, &BusyIndicator::busyChanged);
    // Resize events of the host reach eventFilter, which moves the indicator along with the
    // corner.
    host->installEventFilter(this);
    if (tasks.isBusy())
        busyChanged(true);
}

bool BusyIndicator::eventFilter(QObject *watched, QEvent *event)
{
    // Only a visible corner indicator is moved; in InLayout the host's layout positions it.
    if (watched == m_host && event->type() == QEvent::Resize && isVisible() &&
        m_placement == Placement::Corner)
        placeInCorner();
    // The event is only observed and always passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}

void BusyIndicator::placeInCorner()
{
    adjustSize();
    // Leaves a 4 px gap from the right and bottom edges. On a host narrower than the indicator,
    // for example 100 px against 150 px, max(0, -54) puts it at x 0 instead of off the left edge.
    move(std::max(0, m_host->width() - width() - 4), std::max(0, m_host->height() - height() - 4));
    // Stays above siblings that were created after it.
    raise();
}

void BusyIndicator::busyChanged(bool busy)
{
    if (busy) {
        // Taken before any control is disabled, because disabling the focused control moves the
        // focus.
        m_focusBefore = QApplication::focusWidget();
        if (m_controls == Controls::Disable)
            setHostControlsEnabled(false);
        m_host->setCursor(Qt::BusyCursor);
        show();
        if (m_placement == Placement::Corner)
            placeInCorner();
        // The keyboard keeps a way out when the control it was on is disabled.
        if (m_focusBefore && m_host->isAncestorOf(m_focusBefore) && !m_focusBefore->isEnabled())
            m_cancel->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Read before hiding, because hiding the indicator takes focus away from Cancel.
    const bool hadFocus = m_cancel->hasFocus();
    if (m_controls == Controls::Disable)
        setHostControlsEnabled(true);
    m_host->unsetCursor();
    hide();
    // Focus goes back only if it was on Cancel. The earlier widget must also still exist (the
    // QPointer goes null when it is deleted) and be enabled again.
    if (hadFocus && m_focusBefore && m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

void BusyIndicator::setHostControlsEnabled(bool enabled)
{
    if (!enabled) {
        // Widgets the screen disabled itself stay as they are when it is usable again.
        for (QWidget *child : m_host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // The indicator itself stays enabled so Cancel works. Child windows such as dialogs
            // parented to the host also stay usable.
            if (child != this && child->isEnabled() && !child->isWindow()) {
                child->setEnabled(false);
                m_disabled << child;
            }
        }
        return;
    }
    // Controls deleted while the host was busy are skipped through their null QPointer.
    for (const QPointer<QWidget> &child : std::as_const(m_disabled))
        if (child)
            child->setEnabled(true);
    // Emptied so the next busy period records its own set of controls.
    m_disabled.clear();
}

} // namespace kivo
