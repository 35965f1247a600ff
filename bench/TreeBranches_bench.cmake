# The tree generator comes from the add-on.
target_link_libraries(TreeBranches_bench PRIVATE lantova_addon)
