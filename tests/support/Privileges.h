#pragma once

// Lets a test see permission bits as an ordinary user does, also when the
// test runs as root (as it does in some containers).

namespace seq::test {

// Drops the calling thread's capabilities to bypass file permissions
// (effective and permitted, so it cannot be undone). Returns false when the
// permission bits still do not bind, in which case the test should skip.
bool dropFilePermissionOverrides();

} // namespace seq::test
