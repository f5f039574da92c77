#pragma once

// Private to the DatabaseManager sources.

#include <Log.h>

namespace Corvane::Core {

// Log tag of every line of the database manager.
inline constexpr const char* DbTag = "[SERVICE_DB] ";

} // namespace Corvane::Core

#include <optional>

namespace Corvane::Core {

// The one entry of a cache that a single-record write replaces: put back
// exactly as it was (or removed again) when the write fails. Cheaper than a
// copy of the whole map and restores the same state.
template <class Map>
class EntrySnapshot
{
public:
    EntrySnapshot(Map& map, const typename Map::key_type& key)
        : m_map(map)
        , m_key(key)
    {
        auto found = map.find(key);
        if (found != map.end())
            m_old = found->second;
    }

    void Restore()
    {
        if (m_old)
            m_map[m_key] = std::move(*m_old);
        else
            m_map.erase(m_key);
    }

private:
    Map& m_map;
    typename Map::key_type m_key;
    std::optional<typename Map::mapped_type> m_old;
};

} // namespace Corvane::Core
