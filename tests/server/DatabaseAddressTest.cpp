// What the server says of where its data is: never a password the address holds.

#include "Database.hpp"

#include <gtest/gtest.h>

TEST(DatabaseAddress, APasswordNeverReachesTheLog)
{
    struct Case {
        const char* address;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://novaren:s3cret@db.example/novaren", "postgresql://novaren:***@db.example/novaren"},
        {"postgres://novaren:s3cret@db.example:5433/novaren?sslmode=require",
         "postgres://novaren:***@db.example:5433/novaren?sslmode=require"},
        {"postgresql:///novaren?host=/run/pg&password=s3cret&user=novaren",
         "postgresql:///novaren?host=/run/pg&password=***&user=novaren"},
        {"postgresql://db.example/novaren?password=s3cret", "postgresql://db.example/novaren?password=***"},
        {"postgresql://novaren@db.example/novaren", "postgresql://novaren@db.example/novaren"},
        // Not a parameter of its own: left as it is.
        {"postgresql://db.example/novaren?application_name=xpassword=1", "postgresql://db.example/novaren?application_name=xpassword=1"},
        {"sqlite:var/novaren.db", "sqlite:var/novaren.db"},
        {"var/novaren.db", "var/novaren.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(srv::withoutPassword(c.address), c.shown) << c.address;
    EXPECT_TRUE(srv::isPostgresAddress("postgres://h/d"));
    EXPECT_FALSE(srv::isPostgresAddress("sqlite:postgresql://"));
}

TEST(DatabaseAddress, AnUnreachableServerIsRefusedWithoutThePassword)
{
    try {
        srv::openDatabase("postgresql://novaren:s3cret@127.0.0.1:1/novaren?connect_timeout=2");
        ADD_FAILURE() << "opened a database nobody serves";
    } catch (const srv::DbError& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("postgresql://novaren:***@127.0.0.1:1/novaren"), std::string::npos) << e.what();
    }
}
