#pragma once

#include <QString>

// One number of one contact as a reader found it, before it is fitted to the name list.
struct ContactRecord
{
    // What the file says the number is; the import words it for the phone's display.
    enum class Kind { Unknown, Home, Mobile, Work, Fax };

    QString name;    // the contact's name, as the file gives it
    QString label;   // the kind of number ("mobil"), set only when the contact has several
    QString number;  // the number as written in the file
    int line = 0;    // where the contact starts in the file, counted from 1
    QString company; // the contact's company; the name for a contact without a person's name
    Kind kind = Kind::Unknown; // set by readers that know it, beside label
};
