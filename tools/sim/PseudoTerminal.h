#pragma once

#include <string>

// The adapter's end of the serial line: a pseudo-terminal pair whose slave side the PC opens as
// its port.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;
    ~PseudoTerminal() { close(); }

    // Throws std::runtime_error when no pair can be had.
    void open();
    void close();

    int master() const { return master_; }
    const std::string &slavePath() const { return slavePath_; }
    // Bytes written by the adapter that the PC has not read yet.
    int unread() const;
    // A serial port leaves exclusive mode (TIOCEXCL) at its last close, but this pair keeps it
    // for as long as the slave is held here: a PC program killed before it could clear the mode
    // would leave the port refused to everyone else. Clears the mode when no other process has
    // the slave open, as the last close of a real port would.
    void releaseAbandonedExclusiveMode();

private:
    int master_ = -1;
    // Held open so the pair outlives the PC closing its port: without any slave open, the
    // master reports a hang-up and the kernel would drop the line settings.
    int slave_ = -1;
    std::string slavePath_;
};
