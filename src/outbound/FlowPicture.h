#pragma once

#include <QAbstractButton>

namespace kivo {

// One picture of the outbound flow panel: a drawing above its label, clickable. The drawing is
// made of painter paths at the screen's own resolution, so it stays sharp at any scale.
class FlowPicture final : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Drawing { SapSystem, Database, Structure, Transform, Services };

    FlowPicture(Drawing drawing, const QString &label, QWidget *parent = nullptr);

    Drawing drawing() const { return m_drawing; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Drawing m_drawing;
};

// The arrow between two parts of the flow, drawn the same way.
class FlowArrow final : public QWidget
{
    Q_OBJECT

public:
    explicit FlowArrow(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kivo
