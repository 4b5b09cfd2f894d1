// The command names table and the default bindings: sizes, unique names,
// and every bound command named.
#include <gtest/gtest.h>

#include "state/edef.h"

TEST(Tables, NamesHaveTheirFixedSizeAndUniqueNames) {
    int n = 0;
    while (names[n].fn) n++;
    EXPECT_EQ(n, 173);
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) EXPECT_STRNE(names[i].name, names[j].name);
}

TEST(Tables, EveryDefaultBindingNamesACommand) {
    int n = 0;
    for (; keytab[n].fn; n++) {
        bool found = false;
        for (int i = 0; names[i].fn; i++) found |= names[i].fn == keytab[n].fn;
        EXPECT_TRUE(found) << std::hex << keytab[n].code;
    }
    EXPECT_EQ(n, 139);  // the 120 first bindings, 4 undo and redo keys, 14 decoded keys, the mouse
}
