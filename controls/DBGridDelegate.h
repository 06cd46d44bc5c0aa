#pragma once

#include <QStyledItemDelegate>

// Cell editors of the grid: a mask editor for fields with an edit mask, otherwise a line editor
// that takes no more characters than the field's size.
class DBGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DBGridDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

    // What an editor of this delegate holds for the field, and whether the user changed it.
    static QString editorValue(const QWidget *editor);
    static bool isEditorModified(const QWidget *editor);
    static void setEditorModified(QWidget *editor, bool modified);

signals:
    // Before the first key reaches the editor.
    void editorCreated(QWidget *editor) const;
};
