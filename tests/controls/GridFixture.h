#pragma once

#include "controls/DBGrid.h"
#include "controls/DBNavigator.h"
#include "controls/DataSource.h"
#include "storage/ListTable.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

// A window with a grid and a navigator bound through one data source to a real table file in a
// temporary directory: "namen" (required Name with the name rule, masked Telefon) or "Konfig"
// (calculated Aktion, hidden read-only Name, Telefon titled Wert).
class GridFixture
{
public:
    enum class Kind { Namen, Konfig };

    explicit GridFixture(Kind kind, const QList<QStringList> &rows = {});
    ~GridFixture();

    ListTable *table() const { return m_table.get(); }
    DataSource *dataSource() const { return m_dataSource.get(); }
    DBGrid *grid() const { return m_grid; }
    DBNavigator *navigator() const { return m_navigator; }
    QWidget *window() const { return m_window.get(); }
    QString filePath() const;

    // Shows the window, activates it and gives the grid the focus.
    bool show();

    // Active records of the file as read straight from its bytes: each the two fields, trailing
    // blanks cut.
    QList<QStringList> fileRows() const;
    // Deletion flags of all records in the file, '*' for a deleted one.
    QByteArray fileFlags() const;

    // Keys go where the user's would: to the widget holding the focus.
    static QWidget *focus();
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void type(const QString &text);

    // Answers the next "Datensatz löschen?" question; returns the question's text through seen.
    static void answerDeleteQuestion(bool yes, QString *seen);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ListTable> m_table;
    std::unique_ptr<DataSource> m_dataSource;
    std::unique_ptr<QWidget> m_window;
    DBGrid *m_grid = nullptr;
    DBNavigator *m_navigator = nullptr;
};
