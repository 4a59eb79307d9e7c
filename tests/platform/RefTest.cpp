#include "platform/Ref.hpp"

#include <gtest/gtest.h>

namespace {

struct Counted : nv::Ref {
    explicit Counted(int* counter) : alive(counter) { ++*alive; }
    Counted(const Counted& o) : nv::Ref(o), alive(o.alive) { ++*alive; }
    ~Counted() override { --*alive; }
    int* alive;
};

TEST(Ref, LastPointerFreesAndArrayRetains)
{
    int alive = 0;
    {
        auto array = nv::makeRef<nv::RefArray<Counted>>();
        {
            auto a = nv::makeRef<Counted>(&alive);
            array->add(a);
            array->add(nv::makeRef<Counted>(&alive));
            EXPECT_EQ(a->refCount(), 2);
        }
        EXPECT_EQ(alive, 2); // the array keeps both after the local pointers are gone
        array->removeAt(0);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Ref, CopyOfObjectStartsUnowned)
{
    int alive = 0;
    auto a = nv::makeRef<Counted>(&alive);
    Counted copy(*a);
    EXPECT_EQ(copy.refCount(), 0);
    EXPECT_EQ(a->refCount(), 1);
}

} // namespace
