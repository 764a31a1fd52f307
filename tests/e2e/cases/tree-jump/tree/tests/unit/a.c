/* Holds a lone x as filler, which does not compile as C. */
x
