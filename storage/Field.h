#pragma once

#include <QString>
#include <functional>

// One field object of a list table: a stored dBase character field or a calculated one.
// Values are screen text (QString); the table converts to and from table text.
class Field
{
public:
    enum class Kind { Stored, Calculated };

    // Called with the field and the value about to be assigned (already cut to size).
    // Refuses the value by throwing std::runtime_error with a German message (UTF-8).
    using Validator = std::function<void(const Field &field, const QString &value)>;

    Field(QString fieldName, int size, Kind kind = Kind::Stored);

    const QString &fieldName() const { return m_fieldName; }
    int size() const { return m_size; }
    Kind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind == Kind::Calculated; }

    bool required = false;
    bool readOnly = false;
    bool visible = true;
    QString displayLabel;
    int displayWidth = 0; // characters; 0 means the size
    QString editMask;     // e.g. "99999999999999999999;0;_" (empty: none)
    Validator onValidate;

    QString displayName() const { return displayLabel.isEmpty() ? m_fieldName : displayLabel; }
    int effectiveDisplayWidth() const { return displayWidth > 0 ? displayWidth : m_size; }

private:
    QString m_fieldName;
    int m_size = 0;
    Kind m_kind = Kind::Stored;
};
