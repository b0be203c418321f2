#pragma once

#include <QPointer>
#include <QWidget>

class QProgressBar;
class QPushButton;

namespace kivo {

class BackgroundTasks;

// Shows a host widget at work while its background tasks run: a busy cursor over the host, a
// moving bar and a "Cancel" button (`bCancelRequest`) in the host's bottom-right corner that
// cancels the tasks. The host keeps painting and its log lines show; with Controls::Disable
// its controls are disabled meanwhile, so that a screen takes one request at a time and shows
// it.
class BusyIndicator final : public QWidget
{
    Q_OBJECT

public:
    enum class Controls { Keep, Disable };
    // Corner: above the host's layout in its bottom-right corner. InLayout: the host puts the
    // indicator into its layout, where it takes room only while shown.
    enum class Placement { Corner, InLayout };

    BusyIndicator(QWidget *host, BackgroundTasks &tasks, Controls controls,
                  Placement placement = Placement::Corner);

    QPushButton *cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void busyChanged(bool busy);
    void placeInCorner();
    void setHostControlsEnabled(bool enabled);

    QWidget *m_host;
    Controls m_controls;
    Placement m_placement;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    // The host's controls this indicator disabled, to enable exactly those again.
    QList<QPointer<QWidget>> m_disabled;
    QPointer<QWidget> m_focusBefore;
};

} // namespace kivo
