/*
 * Forwards each call to the profile store under the user who is current at that moment. Without a
 * store, writes are dropped and reads answer false.
 */
#include "engine/app/TMusicProfile.h"

#include "engine/data/TProfileStore.h"

void TMusicProfile::SetString(const std::string& key, const std::string& value)
{
    if (TProfileStore* store = ProfileStore())
        store->SetString(key, value, store->GetCurrentUser());
}

bool TMusicProfile::GetBinary(const std::string& key, std::vector<uint8_t>& bytes)
{
    TProfileStore* store = ProfileStore();
    if (!store)
        return false;
    uint32_t size = 0;
    uint8_t* copy = store->GetBinary(key, size, store->GetCurrentUser());
    if (!copy)
        return false;
    // The store hands over an array this method must free, so its bytes are copied first. On the
    // false returns above, the caller's vector is left as it was.
    bytes.assign(copy, copy + size);
    delete[] copy;
    return true;
}

void TMusicProfile::SetBinary(const std::string& key, const std::vector<uint8_t>& bytes)
{
    if (TProfileStore* store = ProfileStore())
        store->SetBinary(key, bytes.data(), static_cast<uint32_t>(bytes.size()), store->GetCurrentUser());
}
