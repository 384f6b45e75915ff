// The program's first instructions, before the C runtime starts. The runtime needs some
// memory of its own to start (its thread block, its first heap) and ends the process with a
// crash when it gets none; so the entry first asks for that much room in the address space,
// gives it back at once, and, when there is none, writes a line end, "Out of memory" and a
// line end and ends with status 0. Only position-independent code and system calls run
// here: the program's own relocations are not yet made.
#if defined(__x86_64__) && defined(__linux__)

// Room for the runtime's start and for the run's first blocks: the runtime was measured to
// need about 170 KiB past what the kernel maps for the program; this leaves three times that.
#define PURGOLIX_START_ROOM "524288"

asm(R"(
    .text
    .globl purgolix_entry
    .type purgolix_entry, @function
purgolix_entry:
    mov %rdx, %r12                  # the exit function the kernel passes on, for _start
    mov $9, %eax                    # mmap(NULL, room, PROT_READ | PROT_WRITE,
    xor %edi, %edi                  #      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
    mov $)" PURGOLIX_START_ROOM R"(, %esi
    mov $3, %edx
    mov $0x22, %r10d
    mov $-1, %r8
    xor %r9d, %r9d
    syscall
    cmp $-4095, %rax
    jae 1f
    mov %rax, %rdi                  # munmap(the room)
    mov $11, %eax
    mov $)" PURGOLIX_START_ROOM R"(, %esi
    syscall
    mov %r12, %rdx
    jmp _start
1:
    mov $1, %eax                    # write(1, message, length)
    mov $1, %edi
    lea purgolix_no_room(%rip), %rsi
    mov $17, %edx
    syscall
    mov $231, %eax                  # exit_group(0)
    xor %edi, %edi
    syscall
    .size purgolix_entry, .-purgolix_entry

    .section .rodata
purgolix_no_room:
    .ascii "\r\nOut of memory\r\n"
    .text
)");

#endif
