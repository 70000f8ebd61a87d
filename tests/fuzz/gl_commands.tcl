# One run of the GL command fuzz (tools/fuzz-gl-commands): every command of
# ruvexgl that gl.xml lists, from the FIRST in name order on, called once in
# an offscreen context with caller-fault arguments of one kind:
#   short   pointers to vectors of one element, integers 2
#   large   pointers to vectors of one element, integers 1000
#   huge    pointers to vectors of one element, integers 100000
#   negative  pointers to vectors of one element, integers -1
#   freed   pointers to vectors already deleted, integers 2
#   forged  a pointer string of an address outside every block, integers 2
# Each command's name goes to stderr before its call, so that the driver
# knows which one a crash ended.  "done" on stdout when all have run.
#   tclsh gl_commands.tcl SIGNATURES KIND FIRST SKIP...
package require ruvexgl
package require ruvexutil

lassign $argv signatureFile kind first
set skip [lrange $argv 3 end]
set f [open $signatureFile]
set signatures [read $f]
close $f
ruvexglContext create

# A vector of one element of the storage an argument of this type takes.
proc vector {type} {
    switch -glob -- [string trim [string map {const {} * {} {[} { } {]} { }} $type]] {
        GLfloat* - GLclampf* {return [new_GLfloat 1]}
        GLdouble* - GLclampd* {return [new_GLdouble 1]}
        GLint - GLsizei - GLfixed* - GLclampx* {return [new_GLint 1]}
        GLuint - GLenum - GLbitfield - GLhandleARB {return [new_GLuint 1]}
        GLshort {return [new_GLshort 1]}
        GLushort - GLhalf* {return [new_GLushort 1]}
        GLbyte {return [new_GLbyte 1]}
        GLubyte - GLboolean {return [new_GLubyte 1]}
        GLchar* {return [new_GLchar 1]}
        GLint64* - GLintptr* - GLsizeiptr* {return [new_GLint64 1]}
        GLuint64* {return [new_GLuint64 1]}
        default {return [new_GLubyte 1]}
    }
}

proc argument {kind type} {
    if {[string match {*[*[]*} $type]} {
        switch -- $kind {
            freed {
                set v [vector $type]
                foreach deleter {delete_GLubyte delete_GLfloat delete_GLdouble delete_GLint
                        delete_GLuint delete_GLshort delete_GLushort delete_GLbyte delete_GLchar
                        delete_GLint64 delete_GLuint64} {
                    if {![catch {$deleter $v}]} break
                }
                return $v
            }
            forged {return _1000000000000000_p_float}
            default {return [vector $type]}
        }
    }
    if {$type in {GLfloat GLdouble GLclampf GLclampd}} {return 1.0}
    if {$type eq "GLsync"} {return NULL}
    if {[string match *DEBUGPROC* $type]} {return NULL}
    return [dict get {short 2 large 1000 huge 100000 negative -1 freed 2 forged 2} $kind]
}

set names [lsort [dict keys $signatures]]
foreach name [lrange $names $first end] {
    if {$name in $skip || [info commands $name] eq ""} continue
    set arguments {}
    foreach type [dict get $signatures $name] {
        lappend arguments [argument $kind $type]
    }
    puts stderr $name
    flush stderr
    catch {$name {*}$arguments}
    while {[glGetError]} {}
}
puts done
