/*
 * Takes from a root thread the capabilities that bypass file permissions; other users' threads are
 * left unchanged and count as success.
 */
#include "support/Privileges.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace seq::test {

bool dropFilePermissionOverrides()
{
    if (geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // Each word holds 32 capabilities: CAP_FOWNER, number 3, is bit 3 of word 0.
        const unsigned mask = ~(1u << (cap % 32));
        data[cap / 32].effective &= mask;
        data[cap / 32].permitted &= mask;
        data[cap / 32].inheritable &= mask;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace seq::test
