#include "ui/Form1.h"

namespace seq {

void Form1::setupChannels()
{
}

} // namespace seq
