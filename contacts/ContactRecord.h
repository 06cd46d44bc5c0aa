#pragma once

#include <QString>

// One number of one contact as a reader found it, before it is fitted to the name list.
struct ContactRecord
{
    // What the file says the number is; readers map their own words ("CELL", "Mobile Phone",
    // "fax_work") onto these, and the import words it for the phone's display.
    enum class Kind { Unknown, Home, Mobile, Work, Fax };

    QString name;    // the person's name as the file gives it; the company when it names no person
    QString label;   // a word for the kind ("Pager"), from a vCard whose contact has several
    QString number;  // the number as written in the file
    int line = 0;    // where the contact starts in the file, counted from 1
    QString company; // the organisation the contact belongs to, empty when the file gives none
    Kind kind = Kind::Unknown;
};
