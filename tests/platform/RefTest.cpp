/*
 * Checks shared ownership by reference count, for objects derived from the counted base and for
 * the text type that shares its characters. Lifetimes are made visible by a counter outside the
 * objects, which goes up with each construction and down with each destruction.
 */
#include "platform/Ref.hpp"
#include "platform/SharedText.hpp"

#include <gtest/gtest.h>

namespace {

struct Counted : nv::Ref {
    explicit Counted(int* counter) : alive(counter) { ++*alive; }
    // The copy constructor has to count as well, since the destructor counts down for copies too.
    // The counter is borrowed and must outlive the objects.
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
            // One reference from the local pointer and one from the array. The second object was
            // added from a temporary, so the array is its sole owner.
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
    // The count belongs to the object's owners, not to its value, so it must not be copied. This
    // copy lives on the stack with no owner.
    EXPECT_EQ(copy.refCount(), 0);
    EXPECT_EQ(a->refCount(), 1);
}

TEST(SharedText, CopiesShareTheTextAndANewTextLeavesTheOthersAlone)
{
    nv::SharedText name("셀나");
    nv::SharedText copy = name;
    // Both sides are plain character pointers, so this compares addresses, not text.
    EXPECT_EQ(copy.c_str(), name.c_str()) << "a copy takes a reference, not the characters";
    EXPECT_EQ(copy, "셀나");
    EXPECT_EQ(copy, std::string("셀나"));

    copy = "한도르";
    EXPECT_EQ(name, "셀나");
    EXPECT_EQ(copy, "한도르");
    EXPECT_FALSE(copy == name);

    {
        nv::SharedText last("일시");
        name = last;
    }
    EXPECT_EQ(name.str(), "일시") << "the last holder keeps the text alive";

    nv::SharedText none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none, "");
    none = std::string();
    EXPECT_TRUE(none.empty());
    const std::string& asString = name;
    EXPECT_EQ(asString.size(), name.size());
}

} // namespace
