/*
 * Declares the function that src/socket.c defines; keep both signatures matched by hand, as that
 * file includes no header.
 */
#pragma once
int OpenSocket(int port);
