/*
 * Turns a mask string into a list of positions and moves text between two forms: the stored value,
 * and the edited text with exactly one character for each position. The constructor settles
 * positions, blank character and literal handling; the other methods only read them. editText()
 * lays a value out over the positions, value() packs it back, and displayText() is editText() with
 * open positions shown as spaces.
 */
#include "EditMask.h"

namespace {

bool isMaskCode(QChar c)
{
    return QStringView(u"09#LlAaCc").contains(c);
}

} // namespace

EditMask::EditMask(const QString &mask)
{
    QString body = mask;
    // The two trailing sections are optional; they are recognised by their separators.
    const qsizetype n = mask.size();
    // For "99-99;0;_" n is 9: mask[8] becomes the blank, mask[6] is 0 so literals are dropped, and
    // the first five characters form the body.
    if (n >= 4 && mask[n - 2] == u';' && mask[n - 4] == u';') {
        m_blank = mask[n - 1];
        m_keepLiterals = mask[n - 3] != u'0';
        body = mask.left(n - 4);
    } else if (n >= 2 && mask[n - 2] == u';') {
        m_keepLiterals = mask[n - 1] != u'0';
        body = mask.left(n - 2);
    }
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'<' || c == u'>' || c == u'!')
            continue;
        // A backslash at the very end has nothing to escape and becomes a literal itself.
        if (c == u'\\' && i + 1 < body.size()) {
            m_positions.append({body[++i], true});
            continue;
        }
        m_positions.append({c, !isMaskCode(c)});
    }
}

bool EditMask::isLiteral(int position) const
{
    return position >= 0 && position < length() && m_positions[position].literal;
}

bool EditMask::accepts(int position, QChar c) const
{
    if (position < 0 || position >= length() || m_positions[position].literal)
        return false;
    switch (m_positions[position].code.unicode()) {
    case u'0':
    case u'9':
        return c >= u'0' && c <= u'9';
    case u'#':
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
    case u'L':
    case u'l':
        return c.isLetter();
    case u'A':
    case u'a':
        return c.isLetterOrNumber();
    default:
        return c.isPrint();
    }
}

int EditMask::nextEditable(int position) const
{
    for (int i = qMax(position, 0); i < length(); ++i) {
        if (!m_positions[i].literal)
            return i;
    }
    return length();
}

int EditMask::previousEditable(int position) const
{
    for (int i = qMin(position, length() - 1); i >= 0; --i) {
        if (!m_positions[i].literal)
            return i;
    }
    return -1;
}

QString EditMask::editText(const QString &value) const
{
    QString text;
    text.reserve(length());
    qsizetype next = 0;
    for (const Position &p : m_positions) {
        // A kept literal is skipped by count, without comparing it; the text shows the mask's own
        // character.
        if (p.literal) {
            text += p.code;
            // A value that keeps its literals carries them at their places.
            if (m_keepLiterals && next < value.size())
                ++next;
            continue;
        }
        // Characters the mask would not let the user type are kept as they are: a value from a
        // download must survive editing another position unchanged.
        const QChar c = next < value.size() ? value[next++] : u' ';
        text += c == u' ' ? m_blank : c;
    }
    return text;
}

QString EditMask::value(const QString &editText) const
{
    // With "99-99;0;_" the text "1_-3_" gives "1 3": the gap inside turns into a space, the one at
    // the end is cut. Kept literals move keep too, so a wholly open text still returns them.
    QString result;
    qsizetype keep = 0; // length up to the last filled position or kept literal
    for (int i = 0; i < length(); ++i) {
        const Position &p = m_positions[i];
        if (p.literal) {
            if (m_keepLiterals) {
                result += p.code;
                keep = result.size();
            }
            continue;
        }
        const QChar c = i < editText.size() ? editText[i] : m_blank;
        if (c == m_blank) {
            result += u' ';
        } else {
            result += c;
            keep = result.size();
        }
    }
    result.truncate(keep);
    return result;
}

QString EditMask::displayText(const QString &value) const
{
    QString text = editText(value);
    for (int i = 0; i < length(); ++i) {
        // editText() returns length() characters, so text[i] exists for each position.
        if (!m_positions[i].literal && text[i] == m_blank)
            text[i] = u' ';
    }
    return text;
}
