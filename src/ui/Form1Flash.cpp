#include "ui/Form1.h"

namespace seq {

void Form1::setupFlash()
{
}

} // namespace seq
