// The command line alone, linked only against what it uses (Qt Core): set beside the program in
// the start-up benchmark, it shows what loading the GUI libraries costs the program's own start.
#include "cli/CommandRunner.h"

int main(int argc, char *argv[])
{
    return CommandRunner::main(argc, argv);
}
