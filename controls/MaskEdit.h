#pragma once

#include "storage/EditMask.h"

#include <QLineEdit>

// A line editor under an edit mask: every position is always present, open ones shown as the
// mask's blank character; typing overwrites the position at the cursor, a character the
// position does not take (or one past the last position) is refused with a beep.
class MaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MaskEdit(QWidget *parent = nullptr);

    void setMask(const EditMask &mask);
    const EditMask &mask() const { return m_mask; }

    void setValue(const QString &value); // lays the value out through the mask, unmodified
    QString value() const;               // what the field receives

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    bool typeText(const QString &text);
    void clearPositions(int from, int to);
    void replaceText(const QString &text, int cursor);

    EditMask m_mask;
};
