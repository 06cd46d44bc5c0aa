#pragma once

#include <string>

// The symbolic link COMn by which the PC finds the simulated port.
class PortLink
{
public:
    PortLink() = default;
    PortLink(const PortLink &) = delete;
    PortLink &operator=(const PortLink &) = delete;
    ~PortLink() { remove(); }

    // Points path at target. A link left behind by an earlier run (it points into /dev/pts/) is
    // replaced; anything else at path belongs to the user (a link to a real serial device, a
    // file) and is left alone: std::runtime_error.
    void create(const std::string &path, const std::string &target);
    // Removes the link, but only while it still points where this object set it.
    void remove();

private:
    std::string path_;
    std::string target_;
};
