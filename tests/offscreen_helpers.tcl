# Frames for the offscreen-context tests, drawn the same way in an
# offscreen context and in a widget.  Source after ruvexgl and ruvexutil
# are loaded:
#     source [file join [file dirname [info script]] .. offscreen_helpers.tcl]
#
#   triangleFrame w h        the README's first triangle (compatibility)
#   quadSetup                a GLSL 330 core program and a quad's vertex
#                            array, made in the current context
#   quadFrame w h            that quad drawn (core)
#   frameBytes ctx ?x y w h? the frame read by `ctx read`, as a byte string
#                            (RGBA, rows top first)
#   currentBytes w h         the current read buffer as glReadPixels gives
#                            it, rows top first, for a widget's frame
#   pixelAt bytes w x y      {r g b a} of (x, y) from the top left

proc triangleFrame {w h} {
    glViewport 0 0 $w $h
    glClearColor 0.1 0.1 0.2 1
    glClear $::GL_COLOR_BUFFER_BIT
    glBegin $::GL_TRIANGLES
    glColor3f 1 0.5 0; glVertex2f -0.8 -0.8; glVertex2f 0.8 -0.8; glVertex2f 0 0.8
    glEnd
}

proc quadSetup {} {
    set program [glCreateProgram]
    foreach {kind source} [list $::GL_VERTEX_SHADER {#version 330 core
layout(location = 0) in vec2 position;
void main() { gl_Position = vec4(position, 0.0, 1.0); }
} $::GL_FRAGMENT_SHADER {#version 330 core
out vec4 colour;
void main() { colour = vec4(0.0, 0.75, 1.0, 1.0); }
}] {
        set shader [glCreateShader $kind]
        glShaderSource $shader 1 [list $source] NULL
        glCompileShader $shader
        glAttachShader $program $shader
        glDeleteShader $shader
    }
    glLinkProgram $program
    set id [new_GLuint 1]
    glGenVertexArrays 1 $id
    glBindVertexArray [GLuint_getitem $id 0]
    glGenBuffers 1 $id
    glBindBuffer $::GL_ARRAY_BUFFER [GLuint_getitem $id 0]
    delete_GLuint $id
    set corners [ruvexVectorFromList GLfloat {-0.5 -0.5  0.5 -0.5  -0.5 0.5  0.5 0.5}]
    glBufferData $::GL_ARRAY_BUFFER 32 $corners $::GL_STATIC_DRAW
    delete_GLfloat $corners
    glVertexAttribPointer 0 2 $::GL_FLOAT $::GL_FALSE 0 NULL
    glEnableVertexAttribArray 0
    set ::quadProgram $program
}

proc quadFrame {w h} {
    glViewport 0 0 $w $h
    glClearColor 0.2 0.1 0.1 1
    glClear $::GL_COLOR_BUFFER_BIT
    glUseProgram $::quadProgram
    glDrawArrays $::GL_TRIANGLE_STRIP 0 4
}

proc vectorBytes {v n} {
    set bytes [binary format x$n]
    ruvexVector2ByteArray $v $bytes $n 0 0
    return $bytes
}

proc frameBytes {ctx args} {
    if {[llength $args] == 4} {
        lassign $args - - w h
    } else {
        set w [$ctx cget -width]
        set h [$ctx cget -height]
    }
    set n [expr {$w * $h * 4}]
    set v [new_GLubyte $n]
    $ctx read $v {*}$args
    set bytes [vectorBytes $v $n]
    delete_GLubyte $v
    return $bytes
}

proc currentBytes {w h} {
    set n [expr {$w * $h * 4}]
    set v [new_GLubyte $n]
    glPixelStorei $::GL_PACK_ALIGNMENT 1
    glReadPixels 0 0 $w $h $::GL_RGBA $::GL_UNSIGNED_BYTE $v
    set bytes [vectorBytes $v $n]
    delete_GLubyte $v
    set rows {}
    for {set y [expr {$h - 1}]} {$y >= 0} {incr y -1} {
        append rows [string range $bytes [expr {$y * $w * 4}] [expr {($y + 1) * $w * 4 - 1}]]
    }
    return $rows
}

proc pixelAt {bytes w x y} {
    binary scan [string range $bytes [expr {($y * $w + $x) * 4}] end] cu4 rgba
    return $rgba
}
