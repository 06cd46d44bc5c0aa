/*
 * Fixes a field's name, size and kind, which have no setters.
 */
#include "Field.h"

Field::Field(QString fieldName, int size, Kind kind)
    : m_fieldName(std::move(fieldName)), m_size(size), m_kind(kind)
{}
