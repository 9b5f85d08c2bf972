/* Nothing but resources: the version reader's test subjects. */
int zamblo_test_module;
