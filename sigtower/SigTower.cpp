// Signal-lamp device library.
extern "C" __attribute__((visibility("default"))) int sigtower_version()
{
    return 1;
}
