#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>

class DataSource;
class QToolButton;

// A row of buttons acting on the current row of a data source: moving, inserting, deleting,
// editing, storing, dropping the edit and rereading. Each button is enabled only where its
// action can act. A refused action is thrown from the navigator's own event() as
// std::runtime_error for the application's error handler.
class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    Q_ENUM(Button)
    static constexpr int kButtonCount = 10;

    explicit DBNavigator(QWidget *parent = nullptr);

    void setDataSource(DataSource *dataSource);
    DataSource *dataSource() const;

    // The buttons shown, in their fixed order; all ten unless set.
    void setVisibleButtons(const QList<Button> &buttons);
    QList<Button> visibleButtons() const;
    static QList<Button> allButtons();

    QToolButton *button(Button which) const;
    static QString hint(Button which);

    // Does what pressing the button does (deleting asks first).
    void clickButton(Button which);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateButtons();
    void layoutButtons();

    QPointer<DataSource> m_dataSource;
    std::array<QToolButton *, kButtonCount> m_buttons{};
    std::array<bool, kButtonCount> m_shown{};
};
