#pragma once
// Lists name their records by a number field (cards by nCardNo, ships by nShipNo, listings by
// the card they sell): the first record whose field holds the number, or null (also when there is
// no list).

#include "platform/Ref.hpp"

template <class T>
T* numbered(const nv::RefArray<T>* list, int T::*field, int number)
{
    if (list)
        for (const auto& record : *list)
            if (record && record.get()->*field == number)
                return record.get();
    return nullptr;
}
