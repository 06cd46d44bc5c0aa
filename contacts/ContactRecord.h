#pragma once

#include <QString>

// One number of one contact as a reader found it, before it is fitted to the name list.
struct ContactRecord
{
    // What the file says the number is; readers map their own words ("CELL", "Mobile Phone",
    // "fax_work") onto these.
    enum class Kind { Unknown, Mobile, Home, Work, Fax, Other };

    QString name;    // the person's name as the file gives it; the company when it names no person
    QString label;   // the kind of number ("mobil"), set only when the contact has several
    QString number;  // the number as written in the file
    int line = 0;    // where the contact starts in the file, counted from 1
    QString company; // the organisation the contact belongs to, empty when the file gives none
    Kind kind = Kind::Unknown;

    // The German word a summary puts after the name of a contact with several numbers.
    static QString labelOf(Kind kind)
    {
        switch (kind) {
        case Kind::Mobile:
            return QStringLiteral("mobil");
        case Kind::Home:
            return QStringLiteral("privat");
        case Kind::Work:
            return QStringLiteral("dienstlich");
        case Kind::Fax:
            return QStringLiteral("Fax");
        case Kind::Unknown:
        case Kind::Other:
            break;
        }
        return {};
    }
};
