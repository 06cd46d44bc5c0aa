#pragma once

#include <QList>
#include <QString>

// An edit mask of the form "mask;keepLiterals;blank", e.g. "99999999999999999999;0;_".
// Mask characters: 0 digit, 9 digit or open, # digit, sign or open, L letter, l letter or open,
// A letter or digit, a letter, digit or open, C any character, c any or open, \ next is literal.
// Every other character is a literal shown in place. Case markers (<, >, !) are accepted and
// ignored. Open positions are kept as the blank character while a value is edited.
class EditMask
{
public:
    EditMask() = default;
    explicit EditMask(const QString &mask);

    bool isEmpty() const { return m_positions.isEmpty(); }
    int length() const { return int(m_positions.size()); }
    QChar blank() const { return m_blank; }
    bool keepsLiterals() const { return m_keepLiterals; }
    bool isLiteral(int position) const;
    bool accepts(int position, QChar c) const;

    // First editable position at or after / at or before position; length() or -1 when none.
    int nextEditable(int position) const;
    int previousEditable(int position) const;

    // The value laid out for editing: every position filled, open ones with the blank character.
    QString editText(const QString &value) const;
    // What the field receives from an edited text: literals dropped unless kept, open positions
    // at the end dropped, open positions before the last filled one turned into blanks.
    QString value(const QString &editText) const;
    // The value laid out for showing outside editing, open positions as blanks.
    QString displayText(const QString &value) const;

private:
    struct Position
    {
        QChar code; // mask character, or the literal itself
        bool literal = false;
    };
    QList<Position> m_positions;
    bool m_keepLiterals = true;
    QChar m_blank = u'_';
};
