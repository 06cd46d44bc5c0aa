/*
 * Moves one cell's value from the model into an editor widget and back. The field's edit mask
 * decides between a MaskEdit and a plain QLineEdit. The editor's own modified flag then decides
 * whether setModelData() writes anything, and the static helpers read that flag and the value
 * whichever of the two editors they are given.
 */
#include "DBGridDelegate.h"

#include "ListTableModel.h"
#include "MaskEdit.h"
#include "storage/EditMask.h"

DBGridDelegate::DBGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *DBGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &index) const
{
    // An index from another kind of model leaves the field null; the cell then gets a plain editor
    // with no length set.
    const auto *model = qobject_cast<const ListTableModel *>(index.model());
    const Field *field = model ? model->field(index.column()) : nullptr;
    QLineEdit *editor = nullptr;
    if (field && !field->editMask.isEmpty()) {
        auto *maskEdit = new MaskEdit(parent);
        maskEdit->setMask(EditMask(field->editMask));
        editor = maskEdit;
    } else {
        editor = new QLineEdit(parent);
        if (field)
            editor->setMaxLength(field->size());
    }
    editor->setFrame(false);
    // The editor is still empty here: the view fills it through setEditorData() after this
    // function returns.
    emit editorCreated(editor);
    return editor;
}

void DBGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString value = index.data(Qt::EditRole).toString();
    // MaskEdit has to be tried first, because it is a QLineEdit too and would pass the second
    // cast.
    if (auto *maskEdit = qobject_cast<MaskEdit *>(editor)) {
        maskEdit->setValue(value);
    } else if (auto *lineEdit = qobject_cast<QLineEdit *>(editor)) {
        lineEdit->setText(value);
        lineEdit->setModified(false);
    }
}

void DBGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const
{
    // An untouched cell writes nothing, so leaving it never runs the field's rules again.
    if (isEditorModified(editor))
        model->setData(index, editorValue(editor), Qt::EditRole);
}

QString DBGridDelegate::editorValue(const QWidget *editor)
{
    if (const auto *maskEdit = qobject_cast<const MaskEdit *>(editor))
        return maskEdit->value();
    if (const auto *lineEdit = qobject_cast<const QLineEdit *>(editor))
        return lineEdit->text();
    return {};
}

bool DBGridDelegate::isEditorModified(const QWidget *editor)
{
    const auto *lineEdit = qobject_cast<const QLineEdit *>(editor);
    return lineEdit && lineEdit->isModified();
}

void DBGridDelegate::setEditorModified(QWidget *editor, bool modified)
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(editor))
        lineEdit->setModified(modified);
}
