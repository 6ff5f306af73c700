#include "ui/Form1.h"

namespace seq {

void Form1::setupFiles()
{
}

} // namespace seq
