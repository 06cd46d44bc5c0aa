#pragma once

#include <optional>
#include <string>
#include <vector>

// Everything the command line chooses: where the port appears, where the lists live, how fast
// and how badly the adapter answers.
struct SimOptions
{
    std::string dir = ".";
    int port = 2;
    std::string namesFile;
    std::string configFile;
    std::string editsFile; // applied to the lists at SIGUSR2
    int pace = 240;
    bool echo = false;
    bool quiet = false;
    bool help = false;

    std::string eol = "\r\n";
    bool silent = false;
    int garbage = 0;
    unsigned seed = 1;
    int faultEvery = 1;
    bool cut = false;
    int longLength = 0;
    int nulAt = -1;
    int backspaceAt = -1;
    int splitAt = -1;
    int splitPauseMs = 500;
    long long hangupAfter = -1;

    // Faults of a phone that takes an upload but stores it badly, answering OK all the same.
    int dropEvery = 0;   // every K-th entry of an upload is not stored (0: none)
    int nameLength = -1; // stored names cut to this many bytes (-1: not cut)
    int padValues = 0;   // stored values padded with blanks to this many bytes

    // Throws std::runtime_error with a German message naming the bad argument.
    static SimOptions parse(const std::vector<std::string> &args);
    static const char *helpText();
};
