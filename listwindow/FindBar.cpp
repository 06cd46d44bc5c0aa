/*
 * Runs an incremental search over the grid's columns and shows the result by moving the data
 * source's current row and the grid's current cell. Typing, Enter and the shortcuts all end in
 * search(), which differs only by direction and by whether the current row may match. The F3
 * shortcuts are enabled just while the bar is open, so openSearch() and closeSearch() must switch
 * them together with its visibility. A refused move is posted to the bar as an event and dealt
 * with in event().
 */
#include "listwindow/FindBar.h"

#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "controls/ErrorEvent.h"
#include "controls/ListTableModel.h"
#include "shell/Fonts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <stdexcept>

FindBar::FindBar(DBGrid *grid, QWidget *window) : QWidget(window), m_grid(grid)
{
    setObjectName(QStringLiteral("FindBar"));
    setFont(Fonts::control());
    // "S" belongs to the window's "&Schließen".
    m_label = new QLabel(QStringLiteral("S&uchen"), this);
    m_label->setObjectName(QStringLiteral("FindLabel"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setAccessibleName(QStringLiteral("Suchen"));
    m_text->setAccessibleDescription(
        QStringLiteral("Text in einer der Spalten; Eingabe und F3 suchen weiter, Umschalt+F3 "
                       "zurück, Escape schließt"));
    m_label->setBuddy(m_text);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("FindHint"));
    m_hint->setForegroundRole(QPalette::PlaceholderText);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_label);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_hint);
    hide();

    // Keys of the whole window: none of them has a meaning there yet.
    auto *openKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), window);
    connect(openKey, &QShortcut::activated, this, &FindBar::openSearch);
    m_next = new QShortcut(QKeySequence(Qt::Key_F3), window);
    connect(m_next, &QShortcut::activated, this, &FindBar::findNext);
    m_previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), window);
    connect(m_previous, &QShortcut::activated, this, &FindBar::findPrevious);
    m_next->setEnabled(false);
    m_previous->setEnabled(false);

    // textEdited comes only from the user's typing, not from setText(). The current row is
    // included, so a row found for "Me" is kept when the text grows to "Mei" and still matches.
    connect(m_text, &QLineEdit::textEdited, this,
            [this] { search(RowSearch::Direction::Forward, true); });
    m_text->installEventFilter(this);
    // A window closed with the bar open shows again as it was designed.
    window->installEventFilter(this);
}

QString FindBar::hint() const
{
    return m_hint->text();
}

void FindBar::openSearch()
{
    // On an open bar this only takes the focus and selects the text, ready to be typed over;
    // openChanged is not emitted again.
    if (isHidden()) {
        show();
        m_next->setEnabled(true);
        m_previous->setEnabled(true);
        emit openChanged(true);
    }
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FindBar::closeSearch()
{
    // isHidden() tells of the bar's own hiding, not the window's, so a bar left open in a closing
    // window still counts as open here and gets closed.
    if (isHidden())
        return;
    hide();
    m_hint->clear();
    m_next->setEnabled(false);
    m_previous->setEnabled(false);
    emit openChanged(false);
    // The pointer turns null once the grid is destroyed, and a grid that is not visible is not
    // given the focus.
    if (m_grid && m_grid->isVisible())
        m_grid->setFocus(Qt::OtherFocusReason);
}

void FindBar::findNext()
{
    search(RowSearch::Direction::Forward, false);
}

void FindBar::findPrevious()
{
    search(RowSearch::Direction::Backward, false);
}

void FindBar::search(RowSearch::Direction direction, bool includeCurrent)
{
    // Cleared before the early return, so that emptying the field also removes an old "Nicht
    // gefunden".
    m_hint->clear();
    DataSource *source = m_grid ? m_grid->dataSource() : nullptr;
    if (!source || !source->isActive() || m_text->text().isEmpty())
        return;
    ListTable *table = source->table();
    ListTableModel *model = m_grid->listModel();
    // Columns are counted as the grid's model has them and turned into table fields for reading,
    // so match.column can go straight into the model index below.
    const RowSearch::Match match = RowSearch::find(
        m_text->text(), table->rowCount(), model->columnCount(),
        [&](int row, int column) { return table->value(row, model->fieldIndex(column)); },
        table->currentRow(), direction, includeCurrent);
    if (match.row < 0) {
        m_hint->setText(QStringLiteral("Nicht gefunden"));
        return;
    }
    try {
        // A match in the current row needs no move, so nothing is asked of the data source; only
        // the grid's column may still change below.
        if (match.row != table->currentRow())
            source->moveTo(match.row);
    } catch (const std::runtime_error &error) {
        // Thrown once the key's own handling is over, as the navigator does.
        ErrorEvent::post(this, QString::fromUtf8(error.what()));
        return;
    }
    // Read back from the table rather than taken from the match, so the grid follows the row the
    // table is really on. The check keeps a row the model does not have out of the index.
    const int row = table->currentRow();
    if (row >= 0 && row < model->rowCount())
        m_grid->setCurrentIndex(model->index(row, match.column));
}

bool FindBar::event(QEvent *event)
{
    // The error that search() posted arrives here, outside the handling of the key that caused it.
    ErrorEvent::rethrow(event);
    return QWidget::event(event);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    // The window's events are only watched: the bar closes on hiding, and the event goes on to the
    // window.
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Hide)
            closeSearch();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The Enter key of the number pad carries KeypadModifier; without the mask it would fail
        // the test for no modifiers. Shift+Enter is still left to the field.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        // Enter belongs to the search while the field has the focus, not to the window's
        // default button.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            mods == Qt::NoModifier) {
            findNext();
            return true;
        }
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            closeSearch();
            // Consumed, so the Escape that closes the bar does not go on to the window as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
